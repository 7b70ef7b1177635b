#pragma once

// The stage window's three editing modes, in the order of its mode buttons.
enum class EditMode : int {
    AddActionText = 0,
    EditActionText = 1,
    EditMosaic = 2,
};
