#pragma once

#include <QString>

// What `stagewright` says on the command line: its help and its usage errors.
namespace StartTexts {

QString Description();
QString FileDescription();
QString TryHelp();
QString OneFileAtATime(qsizetype given);

} // namespace StartTexts
