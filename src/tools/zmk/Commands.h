#pragma once

#include <QStringList>

// Each command takes its own arguments (the first element is its name, as a program name would
// be) and returns the process exit status.
int RunInfo(const QStringList& args);
int RunCheck(const QStringList& args);
int RunResave(const QStringList& args);
int RunExtract(const QStringList& args);
int RunBuild(const QStringList& args);
// Stage 1's picture, fitted to a square, as a PNG: a file manager's thumbnail.
int RunThumbnail(const QStringList& args);
// Composes with the view library; needs the GUI application main() makes for it.
int RunRender(const QStringList& args);
