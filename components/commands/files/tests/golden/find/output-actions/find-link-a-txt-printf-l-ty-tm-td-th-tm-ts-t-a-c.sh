#@ fixture: tree
#@ now: 3m
find link a.txt -printf '%l|%TY-%Tm-%Td %TH:%TM:%TS|%T@|%A@|%C@\t%%\0'
