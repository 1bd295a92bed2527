#pragma once

class TMainForm;

// Lets a gallery's picture be dragged out of the window: the drop target gets the file's URI
// (text/uri-list) and its path as text, to copy or to link; the file is never moved. Nothing
// is copied to the clipboard: a drag is no click.
void LetPicturesBeDragged(TMainForm &form);
