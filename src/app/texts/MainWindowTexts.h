#pragma once

#include <QString>

// The main window's texts: its menus, list and buttons, the file and stage commands' questions
// and messages, and the restore question at start.
namespace MainWindowTexts {

// The caption of a project without a file, and the name proposed for saving it.
QString Untitled();
// The file dialogs' filters, in Dialogs' "description|patterns" form.
QString ProjectFilter();
QString PictureFilter();

QString FileMenu();
QString NewMenuItem();
QString OpenMenuItem();
QString SaveMenuItem();
QString SaveAsMenuItem();
QString QuitMenuItem();
QString EditMenu();
QString UndoMenuItem();
QString RedoMenuItem();

QString StageList();
// The add and delete buttons are captioned with the names of the steps they make.
QString EditStageButton();
QString MoveUpButton();
QString MoveDownButton();
QString MoveUpName();
QString MoveDownName();
QString FileSettingsButton();

QString SaveChangesQuestion();
QString SaveChoice();
QString DoNotSaveChoice();
QString CancelChoice();
// %1 the project's file name (or Untitled), %2 when the copy was written.
QString RecoveryQuestion();
QString RestoreChoice();
QString DiscardChoice();
QString DeleteQuestion();
QString TooFewStages();
// The message naming the pictures that were not added: the heading, then a line each, %1 the
// file's name and %2 why it was refused.
QString NotAddedHeading();
QString NotAddedLine();
QString Unreadable();
// %1 the file's path.
QString CannotOpen();
QString CannotCreate();
QString SaveFailed();

} // namespace MainWindowTexts
