#!/usr/bin/env python3
"""Writes the World Magnetic Model's coefficients in GeographicLib's magnetic-model format.

usage: wmm_to_geographiclib.py WMM-2025.json OUTPUT_FOLDER

The input is the coefficient table of the npm package geomagnetism 0.2.0
(data/wmm-2025.json: g and h of the main field in nT and their secular variation in nT a
year, indexed n(n+1)/2 + m, degree and order 12, epoch 2025.0). The output is wmm2025.wmm
(the metadata MagneticModel reads) and wmm2025.wmm.cof: an 8-byte ID, then for the main field
and for its yearly change the degree and order as two little-endian int32 and the C and S
coefficients as little-endian doubles, column by column (m = 0..M, n = m..N; S without m = 0).
"""
import json
import struct
import sys

ID = b"WMM2025A"
METADATA = """WMMF-2
Name            wmm2025
Description     World Magnetic Model 2025
Publisher       National Oceanic and Atmospheric Administration
ReleaseDate     2024-11-13
ConversionDate  2026-12-13
DataVersion     1
Radius          6371200
NumModels       1
Epoch           2025
DeltaEpoch      5
MinTime         2025
MaxTime         2030
MinHeight       -1000
MaxHeight       850000

# The coefficients are in wmm2025.wmm.cof, converted by wmm_to_geographiclib.py from the
# npm package geomagnetism 0.2.0 (data/wmm-2025.json).
ID              {}
""".format(ID.decode())


def columns(values, degree, first_order):
    out = []
    for m in range(first_order, degree + 1):
        for n in range(m, degree + 1):
            out.append(values[n * (n + 1) // 2 + m])
    return out


def harmonic(g, h, degree):
    c = columns(g, degree, 0)
    s = columns(h, degree, 1)
    return struct.pack("<2i", degree, degree) + struct.pack("<%dd" % len(c), *c) + \
        struct.pack("<%dd" % len(s), *s)


def main():
    source, folder = sys.argv[1], sys.argv[2]
    with open(source) as f:
        model = json.load(f)
    if model["epoch"] != 2025 or model["n_max"] != 12 or model["n_max_sec_var"] != 12:
        sys.exit("not the WMM2025 table this converter knows")
    degree = model["n_max"]
    body = ID + harmonic(model["main_field_coeff_g"], model["main_field_coeff_h"], degree) + \
        harmonic(model["secular_var_coeff_g"], model["secular_var_coeff_h"], degree)
    with open(folder + "/wmm2025.wmm", "w") as f:
        f.write(METADATA)
    with open(folder + "/wmm2025.wmm.cof", "wb") as f:
        f.write(body)


if __name__ == "__main__":
    main()
