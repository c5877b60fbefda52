#!/usr/bin/env bash
# Removes what install.sh installed for the current user.
exec "$(dirname "$0")/install.sh" --uninstall
