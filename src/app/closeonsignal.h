#ifndef NORVALE_CLOSEONSIGNAL_H
#define NORVALE_CLOSEONSIGNAL_H

// From now on, a request to end the process (SIGTERM, SIGINT, SIGHUP on
// Unix) closes the application's windows as their close buttons do, so
// that what was entered is saved and the exit code is 0. On Windows Qt's
// own end-of-session handling closes the windows, and this does nothing.
void Close_Windows_On_End_Request();

#endif
