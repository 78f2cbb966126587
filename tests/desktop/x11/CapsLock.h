#pragma once

// Locks or unlocks Caps Lock on the display of $DISPLAY; false when it cannot.
bool SetCapsLock(bool on);
