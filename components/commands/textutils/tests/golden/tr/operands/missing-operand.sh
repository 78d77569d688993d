tr
