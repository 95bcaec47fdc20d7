#include "closeonsignal.h"

void Close_Windows_On_Signal() {}
