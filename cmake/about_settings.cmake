# What the About box names. Neutral defaults; a shop that ships the program sets its own.
set(TALLYROLL_AUTHOR_NAME "Tallyroll developers" CACHE STRING "Author's name shown in the About box")
set(TALLYROLL_AUTHOR_EMAIL "tallyroll@example.org" CACHE STRING "Author's e-mail shown in the About box")
set(TALLYROLL_WEB_SITE "https://example.org" CACHE STRING "Publisher's web address opened from the About box (shown at 152 px: keep it short)")
set(TALLYROLL_RELEASE_DATE "22.12.2026" CACHE STRING "Release date shown in the About box")
set(TALLYROLL_LOGO "${PROJECT_SOURCE_DIR}/resources/logo.png" CACHE FILEPATH "Logo picture (71 x 126) shown in the About box")
