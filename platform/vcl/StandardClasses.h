#pragma once
// The classes, published properties and value types that form files reach: the control
// layer's classes (whose headers declare no Q_PROPERTY of their own), the standard
// controls, pictures and string lists. The form reader calls it once, before its first
// use; calling it again adds nothing. In a GUI application it also registers the icon
// fonts (IconFont.h).
namespace vcl {

void RegisterStandardClasses();

} // namespace vcl
