#ifndef NORVALE_SEEDSETTINGS_H
#define NORVALE_SEEDSETTINGS_H

class QString;

// The settings file a previous run of Norvale leaves, with the values of a
// first start, for every benchmark that measures with one present: the
// micro-benchmarks, the unit switch's count and the whole-process start-up
// (through the program seed_settings).
// Whether the file was written.
bool Write_Seed_Settings(const QString &path);

// Where Norvale keeps its settings in a home folder; the bare-Qt window
// reads the same file.
QString Settings_Path_In(const QString &home);

#endif
