#pragma once
// The standard controls that dialog templates name: static text and picture,
// buttons, edit and list box (kClass* in constants.h). Each control registers
// its class through a function of its own; this calls them all.

namespace pf {

// Registers every standard control class not registered yet. False when one
// cannot be registered. Cheap when they are (the dialog manager calls it
// before it makes any dialog).
bool EnsureStandardControlClasses();

}  // namespace pf
