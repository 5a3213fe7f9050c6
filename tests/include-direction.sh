#!/usr/bin/env bash
# Checks that every include of the program's own headers points down the layers: common at the
# bottom, then the model and the upgrader side by side, then the editor, then the application.
# The interpreters stand alone. Prints each include that points elsewhere and fails on any.
# Usage: include-direction.sh <source root>
set -euo pipefail
cd "$1"

# The folders each layer may include from, itself among them.
declare -A allowed=(
    [common]="common"
    [model]="common model"
    [upgrader]="common upgrader"
    [editor]="common model upgrader editor"
    [app]="common model upgrader editor app"
    [interp]="interp"
)

status=0

for layer in "${!allowed[@]}"; do
    while IFS=: read -r file line target; do
        top=${target%%/*}
        # Headers generated into the build (the embedded pictures) have no folder.
        [ "$top" = "$target" ] && continue
        case " ${allowed[$layer]} " in
            *" $top "*) ;;
            *) echo "$file:$line: $layer includes $target"; status=1 ;;
        esac
    done < <(grep -rnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' "$layer" \
                 --include='*.h' --include='*.cpp' \
             | sed -E 's/^([^:]*):([0-9]+):.*"([^"]+)"$/\1:\2:\3/')
done

exit $status
