@echo off
rem The Qel Demo program: says where it is installed, then shows the read-me.
echo Qel Demo runs from %~dp0..
start "" notepad "%~dp0..\readme.txt"
