; The Windows installer of keymap-demo. makensis -DVERSION=X.Y.Z -DFILES=FOLDER -DICON=ICO
; -DOUTFILE=EXE: FOLDER holds what is installed.
;
; By default it installs for the current user, without elevation: into the user's own
; programs folder, with the uninstall entry in the user's registry hive, so that the user can
; edit keyboard.ini beside the program. /AllUsers installs into Program Files for every user
; (run it as an administrator). /S installs silently, /D=FOLDER (last, unquoted) chooses the
; folder. An existing keyboard.ini is never overwritten, and the uninstaller keeps one that
; differs from the one shipped.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "keymap-demo"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "the keymap-demo developers"
VIAddVersionKey "LegalCopyright" "MIT License, the keymap-demo developers"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var AllUsers

Function .onInit
    StrCpy $AllUsers 0
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
        UserInfo::GetAccountType
        Pop $R2
        ${If} $R2 != "Admin"
            MessageBox MB_ICONSTOP "/AllUsers installs into Program Files: run the installer as an administrator." /SD IDOK
            SetErrorLevel 5 ; ERROR_ACCESS_DENIED
            Quit
        ${EndIf}
        SetShellVarContext all
    ${EndIf}
    ; Without /D=, where an earlier install of the same kind lies, else the default.
    ${If} $INSTDIR == ""
        ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ${EndIf}
    ${If} $INSTDIR == ""
        ${If} $AllUsers == 1
            StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
        ${Else}
            StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
        ${EndIf}
    ${EndIf}
FunctionEnd

Section
    SetOutPath "$INSTDIR"
    File "${FILES}\keymap-demo.exe"
    File "${FILES}\keymap-check.exe"
    File "${FILES}\keymap-learn.exe"
    File "${FILES}\README.txt"
    File "${FILES}\LICENSE.txt"
    ; The user's map stays as it is over an earlier install.
    SetOverwrite off
    File "${FILES}\keyboard.ini"
    SetOverwrite on
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\keymap-demo.exe"
    CreateShortCut "$SMPROGRAMS\keymap-check.lnk" "$INSTDIR\keymap-check.exe"
    CreateShortCut "$SMPROGRAMS\Learn a key.lnk" "$INSTDIR\keymap-learn.exe"

    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "the keymap-demo developers"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\keymap-demo.exe,0"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; un.SameContents: pops two file names, pushes 1 when both files hold the same bytes.
Function un.SameContents
    Exch $R0
    Exch
    Exch $R1
    Push $R2
    Push $R3
    Push $R4
    Push $R5
    StrCpy $R5 0
    ClearErrors
    FileOpen $R2 $R0 r
    FileOpen $R3 $R1 r
    ${IfNot} ${Errors}
        ${Do}
            ClearErrors
            FileReadByte $R2 $R0
            ${If} ${Errors}
                ; The first ended: the same when the second ends too.
                ClearErrors
                FileReadByte $R3 $R1
                ${If} ${Errors}
                    StrCpy $R5 1
                ${EndIf}
                ${Break}
            ${EndIf}
            FileReadByte $R3 $R1
            ${If} ${Errors}
            ${OrIf} $R0 != $R1
                ${Break}
            ${EndIf}
        ${Loop}
    ${EndIf}
    FileClose $R2
    FileClose $R3
    StrCpy $R0 $R5
    Pop $R5
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
    Exch $R0
FunctionEnd

Function un.onInit
    ; An install for all users is the one the machine's entry names.
    ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $R0 == $INSTDIR
        SetShellVarContext all
    ${EndIf}
FunctionEnd

Section Uninstall
    Delete "$INSTDIR\keymap-demo.exe"
    Delete "$INSTDIR\keymap-check.exe"
    Delete "$INSTDIR\keymap-learn.exe"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\LICENSE.txt"
    ; The map goes only as it was shipped; an edited one stays, with its folder.
    InitPluginsDir
    SetOutPath "$PLUGINSDIR"
    File "${FILES}\keyboard.ini"
    Push "$INSTDIR\keyboard.ini"
    Push "$PLUGINSDIR\keyboard.ini"
    Call un.SameContents
    Pop $R0
    ${If} $R0 == 1
        Delete "$INSTDIR\keyboard.ini"
    ${Else}
        DetailPrint "Kept the edited $INSTDIR\keyboard.ini"
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
    SetOutPath "$TEMP"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$SMPROGRAMS\keymap-check.lnk"
    Delete "$SMPROGRAMS\Learn a key.lnk"
    DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
