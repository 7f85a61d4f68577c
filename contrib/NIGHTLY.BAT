@echo off
rem NIGHTLY.BAT: runs Linecutter from the BBS's nightly event.
rem Name this file as the event's command. LCUT.CFG and LCUT.DAT live in
rem Linecutter's own directory, so change to it first.
cd /d C:\BBS\LCUT
rem Standard output and standard error both go to LCUT.ERR: a failed run
rem leaves its one line there, saying what failed, where and why.
linecutter.exe > LCUT.ERR 2>&1
if errorlevel 1 echo Linecutter ended with exit code %errorlevel% >> LCUT.ERR
