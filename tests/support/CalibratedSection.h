#pragma once
// The settings section of the worked calibration, shared by the core tests.

// A calibrated section: both points clicked, two list lines.
inline const char* const kCalibratedSection =
    "[USA.bmp]\r\n"
    "Sname1=Cape Alava, WA\r\n"
    "Latitude1=48.1666666666667\r\n"
    "Longitude1=-124.733333333333\r\n"
    "Y1=60\r\n"
    "X1=40\r\n"
    "Y2=580\r\n"
    "X2=600\r\n"
    "Sname2=Ballast Key, FL\r\n"
    "Latitude2=24.5208333333333\r\n"
    "Longitude2=-81.9636111111111\r\n"
    "ListItem01=Four Corners;   36 59 56 ;  -109  2 42 \r\n"
    "ListItem02=Estcourt Station, ME;   47 27 58 ;  -69 13 47 \r\n";
