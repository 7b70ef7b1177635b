#pragma once

#include "Project.h"

#include <QString>

namespace Fixtures {

// Compares everything a .zmk file carries: stages in order (JPEG bytes, stage text, action texts
// in order, mask bit for bit), rule, adult flag, about text, picture and flags, URL, password.
// Not FileKey. Gives the first difference in words, or an empty string when there is none.
//
// With asStored, each expected text is first put through what a write and a read do to it
// (line ends made CR, then CR LF), for projects that were themselves read from arbitrary bytes.
QString DifferenceInFile(const Project& expected, const Project& actual, bool asStored = false);

} // namespace Fixtures
