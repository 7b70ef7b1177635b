#pragma once

class QWidget;

// How many pixels a captioned control (push, check or radio button, label, group box) lacks to
// show its caption whole, measured as its style lays it out in its present width: 0 when the
// caption fits or the control has none. Windows laid out for the Japanese texts widen a
// control only by this much, so that a longer translation grows the layout and the Japanese one
// stays as it was.
int TextShortfall(const QWidget& control);
