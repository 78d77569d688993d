#@ fixture: expansion
false; echo $? ${?}
