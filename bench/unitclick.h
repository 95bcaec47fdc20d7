#ifndef NORVALE_UNITCLICK_H
#define NORVALE_UNITCLICK_H

class QWidget;

// A unit switch as a user makes it, for the benchmarks: the button's window
// is made the active one first, as it is for a user (an active window also
// draws the focus frame around the clicked button); then the click, until
// the event loop has done the layout requests and the repaint that follow.
void Activate_Window_Of(QWidget *button);
void Click_And_Settle(QWidget *button);

// What follows an event in the event loop: the layout requests and the
// repaint of everything the event changed, without the timers that fall
// due meanwhile.
void Settle();

#endif
