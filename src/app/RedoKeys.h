#pragma once

#include <QKeySequence>
#include <QList>

// The keys that redo in every window: the platform's Redo keys, and Ctrl+Y and Ctrl+Shift+Z
// wherever the platform has not bound them, since users bring either habit.
QList<QKeySequence> RedoKeys();
