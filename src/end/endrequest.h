#ifndef NORVALE_ENDREQUEST_H
#define NORVALE_ENDREQUEST_H

// From now on, a request to end the process closes the application's
// windows as the system's end of the program: the session ending (signing
// out, shutting down: the event loop told to quit with the window still
// open) and on Unix SIGTERM, SIGINT and SIGHUP. What the windows enter is
// saved and the exit code is 0; nothing waits for the user's answer.
void Close_Windows_On_End_Request();

#endif
