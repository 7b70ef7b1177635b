#pragma once

class QWidget;

// Shows a top-level window and brings it to the user: out of the minimised state (a maximised
// window stays maximised), above the others and active. raise() alone leaves a minimised window
// where it is.
void BringBack(QWidget& window);
