; The 64-bit Windows installer of the plug-in, made by scripts/package/installer.sh, which defines
; PRODUCT, VENDOR, WEBSITE, VERSION, STAGE (the folder with the stripped bundle, the presets and
; the licence, and presets.nsh listing the presets) and OUTFILE.
; A 64-bit installer: Debian's Wine runs no 32-bit programs, and a VST3 for 64-bit hosts needs
; 64-bit Windows anyway.
Unicode true
Target amd64-unicode
ManifestSupportedOS all
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include "${STAGE}/presets.nsh"

!define BUNDLE "${PRODUCT}.vst3"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The VST3 SDK's places for every user: the module in the common VST3 folder, the factory
; presets in the all-users application data folder's VST3 Presets, by vendor and plug-in.
!define VST3_FOLDER "$COMMONFILES64\VST3"
!define PRESET_PARENT "$APPDATA\VST3 Presets\${VENDOR}"
!define PRESET_FOLDER "${PRESET_PARENT}\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${VENDOR}\${PRODUCT}"
BrandingText "${VENDOR}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${VENDOR}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 3 or later"

!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "This installs the ${PRODUCT} ${VERSION} VST3 plug-in for every user of this computer, \
which needs administrator rights.$\r$\n$\r$\nThe plug-in goes into ${VST3_FOLDER}, where VST3 hosts look, and its \
factory presets into ${PRESET_FOLDER}. An earlier version is replaced; your own presets and settings are kept.$\r$\n$\r$\n$_CLICK"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

!macro RequireAdministrator
    UserInfo::GetAccountType
    Pop $0
    ${If} $0 != "admin"
        MessageBox MB_ICONSTOP|MB_OK "${PRODUCT} installs for every user and needs administrator rights: \
run this again as an administrator." /SD IDOK
        SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
        Quit
    ${EndIf}
    ; Every user's folders, the 64-bit registry.
    SetShellVarContext all
    SetRegView 64
!macroend

Function .onInit
    !insertmacro RequireAdministrator
FunctionEnd

Function un.onInit
    !insertmacro RequireAdministrator
FunctionEnd

!macro InstallPreset file
    File "${STAGE}/presets/${file}"
!macroend

!macro DeletePreset file
    Delete "${PRESET_FOLDER}\${file}"
!macroend

; An earlier version's own uninstaller removes exactly what that version installed, presets it
; no longer has included. Run in place (_?=) it waits and leaves itself behind.
Function RemoveEarlierVersion
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
    ${EndIf}
    ; A bundle that no uninstaller knows (copied by hand, a damaged install) is replaced whole.
    RMDir /r "${VST3_FOLDER}\${BUNDLE}"
FunctionEnd

Section "${PRODUCT}" SectionMain
    Call RemoveEarlierVersion

    SetOutPath "${VST3_FOLDER}\${BUNDLE}"
    File /r "${STAGE}/${BUNDLE}/*"

    SetOutPath "${PRESET_FOLDER}"
    !insertmacro FactoryPresets InstallPreset

    SetOutPath "$INSTDIR"
    File "${STAGE}/LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    SectionGetSize ${SectionMain} $0
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION} (VST3, 64-bit)"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${VENDOR}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Only what the installer wrote: the user's presets, window scale and logs in their own
; application data folder stay, as do the shared VST3 folders.
Section "Uninstall"
    RMDir /r "${VST3_FOLDER}\${BUNDLE}"

    !insertmacro FactoryPresets DeletePreset
    RMDir "${PRESET_FOLDER}"
    RMDir "${PRESET_PARENT}"

    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"
    ${GetParent} "$INSTDIR" $0
    RMDir "$0"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
