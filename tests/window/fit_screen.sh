# corrix in a real SDL2 window: the window fits the screen it opens on (the largest whole scale,
# at least 1, unless --scale says otherwise), and a larger window shows the picture as large as
# fits, centred on black, at a whole scale or with --scaling=fit at any that keeps the shape;
# F11 switches between the two while the program runs.
source "$(dirname "$0")/window_lib.bash"

# colour_at FILE X Y: the colour of one pixel of a screenshot, as "R,G,B".
colour_at() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# expect_colour FILE X Y COLOUR WHAT
expect_colour() {
    local seen
    seen="$(colour_at "$1" "$2" "$3")"
    [ "$seen" = "$4" ] || fail "$5: the pixel at ($2, $3) is $seen, not $4"
}

BLACK="0,0,0"
FIELD="85,85,85" # the plan's dark grey field

# On each screen: its size, the options ("-" for none), and the window's size.
while read -r screen options expected; do
    [ "$options" = "-" ] && options=""
    start_x "$screen"
    # shellcheck disable=SC2086
    start_corrix -m $options
    sleep 0.5
    geometry="$(xdotool getwindowgeometry "$WINDOW")"
    size="$(awk '/Geometry/ { print $2 }' <<<"$geometry")"
    position="$(awk '/Position/ { print $2 }' <<<"$geometry")"
    [ "$size" = "$expected" ] || fail "$screen $options: the window is $size, not $expected"
    x="${position%,*}"
    y="${position#*,}"
    width="${size%x*}"
    height="${size#*x}"
    if [ -z "$options" ]; then
        [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le "${screen%x*}" ] &&
            [ $((y + height)) -le "${screen#*x}" ] ||
            fail "$screen: the window at $position, $size runs off the screen"
    fi
    shot "fit-$screen$options"
    stop_x
done <<'SIZES'
1366x768 - 656x496
1280x1024 - 656x496
1920x1200 - 1312x992
1366x768 --scale=2 1312x992
SIZES

# (Full screen needs a window manager to make the window as large as the screen; the layout
# it then gets is the unit tests' WindowLayout cases.)

# A window made larger keeps the whole scale 1 until scale 2 fits, centred on black: at
# 1000 x 700 the picture and its border (656 x 496) stand at (172, 102).
start_x 1600x1200
start_corrix -m
sleep 0.5
xdotool windowsize "$WINDOW" 1000 700
sleep 0.8
import -window "$WINDOW" "$WORK/whole.png"
expect_colour "$WORK/whole.png" 212 118 "$FIELD" "whole scale, the field's top left"
expect_colour "$WORK/whole.png" 211 118 "$BLACK" "whole scale, left of the field"
expect_colour "$WORK/whole.png" 811 117 "$BLACK" "whole scale, above the field"
expect_colour "$WORK/whole.png" 811 118 "$FIELD" "whole scale, the field's top right"
# F11 switches to the fit scaling while the program runs (as --scaling=fit lays it out, below)
# and back again.
keys F11
sleep 0.5
import -window "$WINDOW" "$WORK/switched.png"
expect_colour "$WORK/switched.png" 101 663 "$FIELD" "F11, fit scaling, inside the field"
expect_colour "$WORK/switched.png" 65 663 "$BLACK" "F11, fit scaling, left of the field"
keys F11
sleep 0.5
import -window "$WINDOW" "$WORK/back.png"
expect_colour "$WORK/back.png" 212 118 "$FIELD" "F11 again, whole scale, the field's top left"
expect_colour "$WORK/back.png" 211 118 "$BLACK" "F11 again, whole scale, left of the field"
stop_x

# With --scaling=fit the same window shows the picture 902 x 677 (as high as the window
# leaves room for beside the border, in the picture's shape) from (37, 0); and the pointer
# still finds its cell: screen pixel (145, 76) lies in cell (10, 6).
start_x 1600x1200
start_corrix --scaling=fit
sleep 0.5
xdotool windowsize "$WINDOW" 1000 700
sleep 0.8
import -window "$WINDOW" "$WORK/fit.png"
shot fit-scaling
expect_colour "$WORK/fit.png" 101 663 "$FIELD" "fit scaling, inside the field"
expect_colour "$WORK/fit.png" 65 663 "$BLACK" "fit scaling, left of the field"
expect_colour "$WORK/fit.png" 30 300 "$BLACK" "fit scaling, left of the picture"
keys e
xdotool mousemove --window "$WINDOW" 241 108
sleep 0.3
xdotool mousemove --window "$WINDOW" 242 108
sleep 0.3
keys n d Escape S
type_text "e.dat"
keys Return
wait_file e.dat
awk '$1 == 10 && $2 == 6 && $3 == 2' "$WORK/e.dat" | grep -q . ||
    fail "fit scaling: no door north of cell (10, 6): $(head -c 300 "$WORK/e.dat")"
echo "ok: the window fits its screen and shows the picture as large as fits"
