#pragma once

#include <QByteArray>

// Every CR becomes CR LF; the text ends at its first zero byte.
void CrToCrLf(QByteArray& text);
// Every LF is dropped; the text ends at its first zero byte.
void RemoveLf(QByteArray& text);
