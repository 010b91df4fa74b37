#!/bin/sh
# Fails when engine/ or platform/ include a header of the game's own folders.
root="$1"
bad=$(grep -rEn '#[[:space:]]*include[[:space:]]*"(core|app|ui|play|battle_ui|server|tools)/' \
      "$root/engine" "$root/platform" 2>/dev/null)
if [ -n "$bad" ]; then
    echo "engine/ and platform/ must not include game headers:"
    echo "$bad"
    exit 1
fi
echo "layering ok"
