# Libraries that parts of the core need beyond the base set. Each feature folder
# appends what it uses here, so the top-level list stays short.
set(ORVANTA_EXTRA_LIBS "")
set(ORVANTA_DESKTOP_LIBS "")
