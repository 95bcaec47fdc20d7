#ifndef NORVALE_APPLICATIONATTRIBUTES_H
#define NORVALE_APPLICATIONATTRIBUTES_H

// How the application draws and scales, what a session manager's request
// for a save does, and which buttons a dialog's title bar has, for every Qt
// build alike: set before the application object is made.
void Set_Application_Attributes();

#endif
