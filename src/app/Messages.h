#pragma once

#include "Outcome.h"

#include <QByteArray>
#include <QString>

class QWidget;

// The texts and message boxes that more than one window shows. A window's own texts live in
// its file under app/texts/.
namespace Messages {

// The program's name as the desktop and the standard error box show it.
QString ProgramName();
// The two captions of the editor's message boxes.
QString Stagewright();
QString SWright();
// What the standard error box says when a command ran out of memory.
QString OutOfMemory();

// A message box without icon and with a single OK button, owned by owner.
void Tell(QWidget* owner, const QString& text, const QString& caption);

// Reads a picture file whole. When that fails, tells why and returns false.
bool ReadPictureFile(QWidget* owner, const QString& path, QByteArray& bytes);
// What ReadPictureFile tells for a failure of WholeFile::Read.
QString PictureReadProblem(Outcome::Failure failure);
// What the editor says of bytes that are not a JPEG picture, and of a picture not of stage 1's
// size.
QString NotJpegText();
QString WrongSizeText();
// A saved file whose folder could not be synced: it is complete and in place, but a power loss
// may take it back; cause is the system's reason.
QString SavedButMayBeLostText(const QString& cause);
// There is no memory for a picture's raster.
void TellNoMemory(QWidget* owner);
// A typed or pasted character that CP932 cannot hold was refused.
void TellCp932Refused(QWidget* owner, const QString& character);

} // namespace Messages
