# Time of whole call patterns against the number of records, one panel per
# pattern: the library, the same pattern in bare libxml2 and in pugixml.
# Usage: gnuplot -e "datadir='DIR'; output='FILE.png'" bench/patterns.gp
# DIR holds patterns.dat as zevxmlul_bench_patterns --plot-data=DIR writes it
# (N, then seconds per pattern and variant: three columns for each pattern,
# two for the listing, then two for each settled-file pattern, not plotted).

set terminal pngcairo size 1650,560 font "DejaVu Sans,10"
set output output

set logscale xy
set format y "%.0s %cs"
set xlabel "records (N)"
set ylabel "time of the whole pattern (median)"
set grid xtics ytics mxtics mytics lc rgb "#dddddd"
set key top left Left reverse box opaque samplen 2
set style data linespoints
colours = "#d62728 #1f77b4 #2ca02c"
file = sprintf("%s/patterns.dat", datadir)

set multiplot layout 1,3 title "zevxmlul: call patterns against the number of records (median of alternating runs)"
do for [p=0:2] {
    set title (p == 0 ? "build-up: N x DIR\\_createDevice" : p == 1 ? "read-every-value: N x SJP\\_GetValueFromFile" : "full walk: SJP\\_NextDestination 44 to 55")
    plot for [v=0:2] file using 1:(column(2 + 3 * p + v)) title columnheader(2 + 3 * p + v) noenhanced \
             lc rgb word(colours, v + 1) lw 2 pt 7, \
         file using 1:(column(11)) title "one listing call" noenhanced lc rgb "#777777" lw 2 pt 6 dt 3
}
unset multiplot
