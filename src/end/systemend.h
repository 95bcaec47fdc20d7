#ifndef NORVALE_SYSTEMEND_H
#define NORVALE_SYSTEMEND_H

// Whether the system, not the user, is ending the program at this moment:
// the session ending (signing out, shutting down) or a signal. Nothing may
// then wait for the user's answer, or the system waits for the program.
bool Ended_By_System();

// Closes the application's windows because the system ends the program:
// each saves as at its close button, and what it would have told the user
// is told at the next start instead.
void Close_Windows_For_System();

#endif
