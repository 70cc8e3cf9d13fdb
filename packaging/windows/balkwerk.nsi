; The Balkwerk installer for Windows (NSIS 3, Unicode). scripts/windows makes it:
;   makensis -DVERSION=1.0.0 -DSOURCE=<the staged program folder> -DFILES=<its file list .nsh>
;            -DOUTFILE=<setup.exe> balkwerk.nsi
;
; For this user only (no administrator needed, into the user's own programs folder) or for all
; users (into Program Files); the choice is offered, and on the command line it is /CurrentUser
; or /AllUsers. /S installs silently. A newer version installs over an older one, in the same
; folder and mode. The uninstaller removes the program, its menu entry and the .bwproj
; association, never the user's plans or the data folder in %APPDATA%.

; A 64-bit installer: Balkwerk is a 64-bit program, and Windows runs it natively.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!ifndef VERSION
  !error "VERSION is not given"
!endif
!ifndef SOURCE
  !error "SOURCE is not given"
!endif
!ifndef OUTFILE
  !define OUTFILE "Balkwerk-Setup-${VERSION}.exe"
!endif
; The macros BW_INSTALL_FILES and BW_REMOVE_FILES, written by scripts/windows from the staged
; folder.
!ifndef FILES
  !error "FILES is not given"
!endif
!include "${FILES}"

!define PRODUCT "Balkwerk"
!define COMPANY "Balkwerk"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Balkwerk"
!define SETTINGS_KEY "Software\Balkwerk\Balkwerk"
!define PROG_ID "Balkwerk.Project"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
BrandingText "${PRODUCT} ${VERSION}"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "Balkwerk"
; An earlier installation decides the folder and the mode of the next one.
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${SETTINGS_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INIT_TEXT_ADMINREQUIRED "Voor deze installatie zijn beheerdersrechten nodig."
!define MULTIUSER_INIT_TEXT_POWERREQUIRED "Voor deze installatie zijn ten minste de rechten van een hoofdgebruiker nodig."
!define MULTIUSER_INIT_TEXT_ALLUSERSNOTPOSSIBLE "U hebt niet de rechten om Balkwerk voor alle gebruikers van deze computer te installeren."
!include MultiUser.nsh
!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh

!define MUI_ICON "${SOURCE}\balkwerk.ico"
!define MUI_UNICON "${SOURCE}\balkwerk.ico"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Balkwerk.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Balkwerk nu starten"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Dutch"

; The setup program's own version information.
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_DUTCH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_DUTCH} "CompanyName" "${COMPANY}"
VIAddVersionKey /LANG=${LANG_DUTCH} "FileDescription" "Installatie van ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_DUTCH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_DUTCH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_DUTCH} "LegalCopyright" "${COMPANY}"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Balkwerk werkt alleen op een 64-bits versie van Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Balkwerk" SecProgram
  SectionIn RO
  ; The staged program, file by file (FILES lists them): the chosen folder may hold other
  ; things, and only what Balkwerk put there is ever replaced or removed.
  !insertmacro BW_INSTALL_FILES
  SetOutPath "$INSTDIR"

  WriteUninstaller "$INSTDIR\Verwijderen.exe"

  ; The Start menu entry.
  CreateShortcut "$SMPROGRAMS\Balkwerk.lnk" "$INSTDIR\Balkwerk.exe" "" "$INSTDIR\Balkwerk.exe" 0

  ; The .bwproj association (for all users or this user, as installed): a double-click opens the
  ; plan, a running planner takes it over.
  WriteRegStr SHCTX "Software\Classes\.bwproj" "" "${PROG_ID}"
  WriteRegStr SHCTX "Software\Classes\.bwproj" "Content Type" "application/x-balkwerk-project"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}" "" "Balkwerk-planning"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\balkwerk.ico,0"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell" "" "open"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell\open" "" "Openen met Balkwerk"
  WriteRegStr SHCTX "Software\Classes\${PROG_ID}\shell\open\command" "" '"$INSTDIR\Balkwerk.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\Balkwerk.exe\shell\open\command" "" '"$INSTDIR\Balkwerk.exe" "%1"'
  WriteRegStr SHCTX "Software\Classes\Applications\Balkwerk.exe\SupportedTypes" ".bwproj" ""
  ; Tell Explorer that associations changed (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  ; Where it is, for the next version and for Apps & features.
  WriteRegStr SHCTX "${SETTINGS_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${SETTINGS_KEY}" "Version" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Balkwerk.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Verwijderen.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Verwijderen.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\Balkwerk.lnk"
  ; Only what the installer put there: the user's plans and %APPDATA%\nl.balkwerk.planner stay.
  !insertmacro BW_REMOVE_FILES
  Delete "$INSTDIR\Verwijderen.exe"
  RMDir "$INSTDIR"

  ; The association, where it is still ours.
  ReadRegStr $0 SHCTX "Software\Classes\.bwproj" ""
  ${If} $0 == "${PROG_ID}"
    DeleteRegKey SHCTX "Software\Classes\.bwproj"
  ${EndIf}
  DeleteRegKey SHCTX "Software\Classes\${PROG_ID}"
  DeleteRegKey SHCTX "Software\Classes\Applications\Balkwerk.exe"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
  DeleteRegKey SHCTX "${SETTINGS_KEY}"
  DeleteRegKey /ifempty SHCTX "Software\Balkwerk"
SectionEnd
