/*
 * Starts from the platform's own list, so its keys come first, and appends the fixed ones without
 * duplicates.
 */
#include "app/RedoKeys.h"

QList<QKeySequence> RedoKeys() {
    QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence& key :
         {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)})
        if (!keys.contains(key))
            keys << key;
    return keys;
}
