#!/usr/bin/env bash
# Prints the expected look angles of pointing_geometry_test.cpp's table, computed apart from
# the program: GeographicLib's command-line CartConvert (Debian geographiclib-tools) puts the
# satellite into each site's east-north-up frame, and Python turns that vector into azimuth,
# elevation and skew. The satellite is given geodetically: over the equator the ellipsoid's
# normal passes through the Earth's centre, so 42 164 km from the centre is latitude 0 at a
# height of 42164000 - 6378137 = 35785863 m. The Earth's axis in the site's frame is the
# difference of the two poles' local coordinates, also from CartConvert.
#
# usage: tests/pointing/geometry_table.sh > rows.txt   (then paste the rows into the test)
set -euo pipefail
# what | site latitude, longitude, height (m) | satellite longitude (east positive)
sites='
Berlin to 19.2E (the reference)|52.52 13.405 0|19.2
Berlin to 30.0W|52.52 13.405 0|-30.0
Berlin, 34 m, to 28.2E|52.52 13.405 34|28.2
Berlin to 120.0W: below the horizon|52.52 13.405 0|-120.0
Jungfraujoch, 3454 m, to 13.0E|46.5475 7.9851 3454|13.0
Cape Town to 19.2E|-33.92 18.42 0|19.2
Sydney to 156.0E|-33.87 151.21 58|156.0
Sydney to 19.2E: below the horizon|-33.87 151.21 58|19.2
Buenos Aires to 61.0W|-34.60 -58.38 25|-61.0
On the equator to 36.0E|0.0 37.0 0|36.0
On the equator, the satellite overhead|0.0 19.2 0|19.2
On the equator, 80 degrees of longitude off|0.0 0.0 0|80.0
The satellite on the site own longitude, north|45.0 7.0 0|7.0
The satellite on the site own longitude, south|-45.0 -7.0 0|-7.0
Longyearbyen, near the north pole|78.22 15.65 10|19.2
85 N: below the horizon|85.0 0.0 0|0.0
McMurdo, near the south pole|-77.85 166.67 10|166.7
The south pole: below the horizon|-90.0 0.0 2835|19.2
Fiji to 177.0W, across 180|-18.14 178.44 0|-177.0
Samoa to 172.0E, across 180|-13.83 -171.76 0|172.0
Just east of 180 to 179.9W|10.0 179.9 0|-179.9
Just west of 180 to 180.0E|10.0 -179.9 0|180.0
'
while IFS='|' read -r what site satellite; do
  [[ -n $what ]] || continue
  read -r lat lon h <<<"$site"
  look=$(echo "0 $satellite 35785863" | CartConvert -p 9 -l "$lat" "$lon" "$h")
  north=$(echo "90 0 0" | CartConvert -p 9 -l "$lat" "$lon" "$h")
  south=$(echo "-90 0 0" | CartConvert -p 9 -l "$lat" "$lon" "$h")
  python3 - "$what" "$lat" "$lon" "$h" "$satellite" "$look" "$north" "$south" <<'PY'
import math, sys
what, lat, lon, h, sat = sys.argv[1:6]
look, north, south = ([float(v) for v in a.split()] for a in sys.argv[6:9])
axis = [n - s for n, s in zip(north, south)]
x, y, z = look
horizontal = math.hypot(x, y)
rng = math.hypot(horizontal, z)
overhead = horizontal < rng * 1e-6
az = 0.0 if overhead else math.degrees(math.atan2(x, y)) % 360.0
el = math.degrees(math.atan2(z, horizontal))
L = [v / rng for v in look]
def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]
def dot(a, b):
    return sum(p * q for p, q in zip(a, b))
# The dish's horizontal (normal to the look and to the vertical; overhead, to north) and the
# satellite's horizontal polarisation (normal to the look and to the axis); the skew turns
# the first onto the second, right-handed about the look vector.
dish = cross([0, 1, 0] if overhead else [0, 0, 1], L)
wave = cross(axis, L)
skew = math.degrees(math.atan2(dot(cross(dish, wave), L), dot(dish, wave)))
while skew > 90: skew -= 180
while skew <= -90: skew += 180
def shown(v):
    return '%.4f' % (round(v, 4) + 0.0)
if round(az, 4) >= 360: az = 0.0
print('    {"%s", %s, %s, %s, %s, %s, %s, %s},' % (what, lat, lon, h, sat, shown(az), shown(el),
                                              shown(skew)))
PY
done <<<"$sites"
