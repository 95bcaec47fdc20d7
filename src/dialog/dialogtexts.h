#ifndef NORVALE_DIALOGTEXTS_H
#define NORVALE_DIALOGTEXTS_H

// The dialog's fixed texts, shared with the benchmark baseline that must
// show the same window.
extern const char *const Window_Title_Text;
extern const char *const Information_Text;
extern const char *const Footer_Text;

#endif
