#pragma once
// Which front end a program starts: THEATER_UI=console|qt, else Qt when it was built and a
// display is present, else the console.

namespace platform {

enum class UiKind { Console, Qt };

/// The front end to use; `qtBuilt` tells whether the program has a Qt front end at all.
UiKind ChooseUi(bool qtBuilt);

}  // namespace platform
