#@ file: /home/ana/notes "one\n"
select-string one notes
