@echo off
rem The Qel Demo program: says where it is installed, then shows the read-me.
rem With --check, as the installer runs it, it only says whether its files
rem are all there (exit code 0 or 1).
if "%~1"=="--check" (
    if not exist "%~dp0..\readme.txt" exit /b 1
    if not exist "%~dp0settings.cfg" exit /b 1
    exit /b 0
)
echo Qel Demo runs from %~dp0..
start "" notepad "%~dp0..\readme.txt"
