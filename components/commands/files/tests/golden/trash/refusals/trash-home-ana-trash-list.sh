#@ fixture: home
#@ now: 1m30s
trash /home/ana; trash-list
