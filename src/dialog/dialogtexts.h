#ifndef NORVALE_DIALOGTEXTS_H
#define NORVALE_DIALOGTEXTS_H

#include <QFont>

// The dialog's fixed texts and its two fonts, shared with the benchmark
// baseline that must show the same window.
extern const char *const Window_Title_Text;
extern const char *const Information_Text;
extern const char *const Footer_Text;

// Each made from the application's font at the moment of the call.
QFont Footer_Font();
// The length and the two results.
QFont Emphasis_Font();

#endif
