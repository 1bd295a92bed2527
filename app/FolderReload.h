#pragma once

class TMainForm;

// Loads the folder of the last load again, with its type, as Load and OK would, and keeps the
// framed picture (by name) and the scroll position where the folder still allows. Before any
// load it does nothing; a folder that cannot be entered raises the error and leaves the
// gallery as it was.
void ReloadFolder(TMainForm &form);

// F5 reloads, wherever the focus is in the window.
void LetFolderBeReloaded(TMainForm &form);
