#pragma once

#include <QString>

// The editor's words that zmk quotes: the captions of the settings' choices (`info`) and of the
// stage window's mosaic-only box (`render --help`), as the editor shows them untranslated. zmk's
// own messages are English and are not translated; these name what a user sees in the editor.
namespace EditorWords {

// An index outside the choices reads as the one the setter would keep (0).
QString RuleChoice(int index);
QString AppearTimingChoice(int index);
QString AppearPlaceChoice(int index);
QString MosaicOnlyBox();

} // namespace EditorWords
