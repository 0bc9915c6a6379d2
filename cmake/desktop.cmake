# The desktop shell's packages: GTK 3, WebKitGTK 4.1 and Ayatana AppIndicator.
# Only the `orvanta` program links them; the core library and the tests never do.
pkg_check_modules(ORVANTA_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(ORVANTA_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(ORVANTA_APPINDICATOR REQUIRED IMPORTED_TARGET ayatana-appindicator3-0.1)
pkg_check_modules(ORVANTA_GIO REQUIRED IMPORTED_TARGET gio-2.0)

set(ORVANTA_DESKTOP_LIBS
  PkgConfig::ORVANTA_GTK PkgConfig::ORVANTA_WEBKIT PkgConfig::ORVANTA_APPINDICATOR PkgConfig::ORVANTA_GIO)
