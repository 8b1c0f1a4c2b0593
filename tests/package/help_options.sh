# Read by the package tests (source it): what a --help text says a program takes.

# The options a --help text lists: the first word of each line that begins with blanks and
# "--", and every "--" word of its usage lines; "--name=VALUE" as "--name=".
help_options() {
    {
        sed -nE 's/^ +(--[a-z][a-z-]*=?).*/\1/p' <<<"$1"
        grep -E '^usage:' <<<"$1" | grep -oE -- '--[a-z][a-z-]*=?'
    } | sort -u
}
