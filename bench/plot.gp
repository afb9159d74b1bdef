# Time against file size, one panel per kind of document (compact files):
# the floor (read the file and replace it atomically), the same job written
# directly with libxml2, and the library calls.
# Usage: gnuplot -e "datadir='DIR'; output='FILE.png'" bench/plot.gp
# DIR holds plot-directory.dat, plot-printlist.dat and plot-profiles.dat as
# zevxmlul_bench --plot-data=DIR writes them (bytes, then seconds per column).

set terminal pngcairo size 1650,560 font "DejaVu Sans,10"
set output output

set logscale xy
set xrange [5e3:5e7]
set format x "%.0s %cB"
set format y "%.0s %cs"
set xlabel "file size"
set ylabel "time per call (median)"
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left Left reverse box opaque samplen 2
set style data linespoints
set style line 1 lc rgb "#777777" lw 2 pt 7 dt 3
colours = "#d62728 #1f77b4 #2ca02c"

set multiplot layout 1,3 title "zevxmlul: time per call against file size (compact files, median of interleaved repetitions)"

# Columns: bytes, floor, then per library call its time and the time of the
# same job in bare libxml2 (dashed, same colour).
isLibrary(c) = c % 2 == 1
dash(c) = isLibrary(c) ? 1 : 2
point(c) = isLibrary(c) ? 7 : 6
files = "directory printlist profiles"
do for [i=1:3] {
    set title (i == 1 ? "Device directory" : i == 2 ? "Print list" : "Destination profiles")
    file = sprintf("%s/plot-%s.dat", datadir, word(files, i))
    plot file using 1:2 title columnheader(2) ls 1, \
         for [c=3:*] file using 1:c title columnheader(c) noenhanced \
             lc rgb word(colours, (c - 3) / 2 % 3 + 1) lw 2 pt point(c) dt dash(c)
}
unset multiplot
