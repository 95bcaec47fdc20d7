#ifndef NORVALE_CLOSEONSIGNAL_H
#define NORVALE_CLOSEONSIGNAL_H

// From now on SIGTERM, SIGINT and SIGHUP (on Unix) close the application's
// windows as the system's end of the program (Close_Windows_For_System).
// Where there are no such signals this does nothing.
void Close_Windows_On_Signal();

#endif
