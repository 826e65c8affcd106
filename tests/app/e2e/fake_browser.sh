#!/bin/sh
# Stands in for the web browser in the end-to-end tests' Wine prefix: Wine's winebrowser
# runs it with the address to open; it only notes the address for the test to read.
if [ -n "${KELVARO_E2E_BROWSER_LOG:-}" ]; then
  printf '%s\n' "$*" >>"$KELVARO_E2E_BROWSER_LOG"
fi
exit 0
