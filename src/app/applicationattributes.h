#ifndef NORVALE_APPLICATIONATTRIBUTES_H
#define NORVALE_APPLICATIONATTRIBUTES_H

// How the application draws and scales, for every Qt build alike: set
// before the application object is made.
void Set_Application_Attributes();

#endif
