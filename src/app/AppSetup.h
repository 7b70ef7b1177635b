#pragma once

class QApplication;

// Application title, the shared window font and its substitution; used by main and the tests.
void SetUpApplication(QApplication& app);
