; The till's installer: the program folder of scripts/windows.sh into C:\Tallyroll.
;   makensis -DPROGRAM=<program folder> -DVERSION=<x.y> -DOUTFILE=<setup.exe> tallyroll.nsi
; The program keeps its cards, catalogue and settings beside itself, so it goes into a folder
; the clerk may write (never Program Files), and the uninstaller leaves that data alone.
Unicode true
; The default x86 stub does nothing on this system's NSIS build; the program is x86_64 anyway.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!ifndef PROGRAM
  !error "PROGRAM, VERSION and OUTFILE must be given with -D"
!endif
!ifndef VERSION
  !error "PROGRAM, VERSION and OUTFILE must be given with -D"
!endif
!ifndef OUTFILE
  !error "PROGRAM, VERSION and OUTFILE must be given with -D"
!endif

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tallyroll"

Name "Tallyroll ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "C:\Tallyroll"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\tallyroll.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Section "Tallyroll"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; Baza/ is made empty and never filled from here: an update keeps the shop's cards.
  File /r /x Baza "${PROGRAM}\*"
  CreateDirectory "$INSTDIR\Baza"
  ; Every clerk of the till writes the cards, not only the one who installed.
  nsExec::Exec 'icacls "$INSTDIR" /grant *S-1-5-32-545:(OI)(CI)M /T /Q'
  Pop $0

  CreateShortcut "$SMPROGRAMS\Tallyroll.lnk" "$INSTDIR\tallyroll.exe" "" "$INSTDIR\tallyroll.exe" 0 \
    SW_SHOWNORMAL "" "Карточки покупателей и их покупки"
  CreateShortcut "$DESKTOP\Tallyroll.lnk" "$INSTDIR\tallyroll.exe" "" "$INSTDIR\tallyroll.exe" 0 \
    SW_SHOWNORMAL "" "Карточки покупателей и их покупки"

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tallyroll"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tallyroll.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer brought goes: Baza\, Tovary.ini, Settings.ini, Garantiya.ini and
; anything else the shop made stay, and so does the folder holding them.
Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Tallyroll.lnk"
  Delete "$DESKTOP\Tallyroll.lnk"
  Delete "$INSTDIR\tallyroll.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\Help.htm"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\uninstall.exe"
  ; Gone only when empty, which it never is while Baza\ stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
